       IDT  'PROG'
       MOV  %5,A
       INC  A
       RETS
       END
