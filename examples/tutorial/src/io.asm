       TITL 'TUTORIAL CONSOLE OUTPUT'
* Console output: PUTC sends the byte in A, PUTS the zero-ended text whose
* address is in R6 (high byte) and R7 (low byte).
       IDT  'IO'
       COPY board.inc
       DEF  PUTC,PUTS
*
       PSEG
PUTC   MOVP A,CONSOL
       RETS
PUTS   LDA  *R7               next character
       JZ   PUTSX             a zero byte ends the text
       CALL @PUTC
       INC  R7
       JNC  PUTS
       INC  R6                carry into the high byte
       JMP  PUTS
PUTSX  RETS
       PEND
       END
