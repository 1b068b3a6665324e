       MLIB 'L  Y
       TWO
HERE   BYTE 3
       END
