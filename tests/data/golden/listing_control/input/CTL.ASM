       OPTION NOLIST
       LIST
       NOP
       BYTE 300
L      MOV  R3,R5,R6
       UNL
       PAGE
       TITL  'T1'
       END
       TITL 'SECOND'
       NOP
       PAGE
       UNL
       NOP
       LIST
       BYTE 1,2
       PAGE
