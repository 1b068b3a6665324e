       NOP
       COPY C1.ASM
       COPY NONE.ASM
       NOP
       END
       COPY C3.ASM
       NOP
       COPY C4.ASM
       NOP
       END
