* one
       COPY C2.ASM
       BYTE 1
