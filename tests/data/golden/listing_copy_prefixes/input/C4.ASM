       BYTE 2
       END
       BYTE 3
