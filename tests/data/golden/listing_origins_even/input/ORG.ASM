       AORG >100
START  BYTE 1
       EVEN
       BYTE 2,3,4
       BSS  2
       BES  1
       BYTE 5
       EVEN
       EVEN
       AORG >201
       BYTE 6
       EVEN
       BYTE 7
       BYTE 8
       AORG >301
       BYTE 9,10
       EVEN
       BYTE 11
       DORG >400
DUM    BYTE 12
       DATA 13
       RORG
       BYTE 14
       AORG
       BYTE 15
       END  START
