       OPTION XREF
DL     NOP
DL     COPY X.ASM
CL     COPY X.ASM
       DATA CL,DL
       END
