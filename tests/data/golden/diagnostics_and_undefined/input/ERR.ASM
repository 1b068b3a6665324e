       IDT  'ERR'
       NOP
       MOV  %300,A
       BYTE 300
       JMP  NOWHR
       ADD  B,A,X
       END
