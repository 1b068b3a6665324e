       TITL 'TUTORIAL MAIN PROGRAM'
* The main program: greets on the console, then counts on the LEDs.
       IDT  'MAIN'
       COPY board.inc
       MLIB 'MACROS/MC'
       DEF  START
       REF  PUTS
*
       PSEG
START  PRINT GREET            text address into R6:R7, CALL PUTS
       CLR  A
LOOP   INC  A
       MOVP A,LEDS
       JMP  LOOP
       PEND
*
       DSEG
GREET  TEXT 'HELLO'
       BYTE 0
       DEND
       END  START
