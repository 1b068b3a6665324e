       TITL 'DATA IN THE IMAGE, VARIABLES IN RAM'
* MSG is initialised data: its bytes go into the image after the program.
* COUNT is only reserved: it has an address in RAM and writes nothing.
       IDT  'TABLE'
       DEF  START,MSG,COUNT
*
       PSEG
START  JMP  START
       PEND
*
       DSEG
MSG    TEXT 'HI'
       BYTE 0
       DEND
*
       CSEG 'VARS'
COUNT  BSS  2
       CEND
       END  START
