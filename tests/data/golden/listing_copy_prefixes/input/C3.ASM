* three
       COPY C2.ASM
