       TITL 'RESET AND INTERRUPT VECTORS'
* Two words at fixed addresses at the top of memory: the address of TICK at
* >FFFC and the address of START at >FFFE.
       IDT  'VECTORS'
*
       PSEG
START  EINT
LOOP   JMP  LOOP              wait for interrupts
TICK   RETI
       PEND
*
       AORG >FFFC             absolute addresses from here on
       DATA TICK              the interrupt vector
       DATA START             the reset vector
       END  START
