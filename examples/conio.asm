* Console output for the table-sum demonstration: PUTC sends the byte in A
* to the console port, PUTS sends the text that ends with a zero byte and
* whose address is in the register pair R6 (high byte) and R7 (low byte).
       IDT  'CONIO'
       DEF  PUTC,PUTS
*
       PSEG
PUTC   MOVP A,P7              the console port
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
