* constants
SIZE   EQU  16
       BYTE SIZE,2
