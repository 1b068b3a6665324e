       TITL 'TABLE SUM DEMONSTRATION'
* Table-sum demonstration: adds up a table of bytes, keeps the sum in
* the data section, shows it on an output port and prints a message
* through routines of another module.
       IDT  'DEMO'
       DEF  START,SUM
       REF  PUTC,PUTS
       COPY defs.asm
*
       PSEG
START  CLR  B                 index of the first entry
       CLR  R3                running sum
       MOV  %COUNT,R4         entries left to add
LOOP   LDA  @TABLE(B)         next entry
       ADD  A,R3
       INC  B
       DJNZ R4,LOOP
       MOV  R3,A
       STA  @SUM
       MOVP A,P6              show the sum on the output port
       MOVD %MSG,R7           message address for PUTS
       CALL @PUTS
       MOV  %CR,A
       CALL @PUTC
       RETS
       PEND
*
       DSEG
TABLE  BYTE 1,2,3,4,5,6,7,>10
SUM    BYTE 0
LIMITS DATA >0100,START
MSG    TEXT 'SUM READY'
       BYTE 0
       DEND
       END  START
