       IDT  'MOD1'
       OPTION SYMTAB
       DEF  MAIN,TABLE
       REF  PUTC
       SREF DEBUG
       LOAD INIT
MAIN   MOV  %>41,A
       CALL @PUTC
       JMP  MAIN
       DSEG
TABLE  DATA MAIN,>1234
       DEND
       CSEG 'BUF'
COUNT  BSS  2
       CEND
       COPY CONST.ASM
       END  MAIN
       IDT  'MOD2'
       DEF  PUTC
PUTC   PUSH A
       POP  A
       RETS
       END
