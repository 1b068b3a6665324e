       IDT  'RMGEN'
       DEF  VAL1
DEFV   $MACRO N,V
VAL:N: EQU  :V:
       DATA VAL:N:
       $END
WRAP   $MACRO X
IN:X:  DEFV :X:,:X:+>10
       $IF  X.V>1
       $ASG X.V-1 TO X.V
       WRAP :X.V:
       $ENDIF
       $END
GETLIB $MACRO
       MLIB 'LIB/QQ'
       $END
INCL   $MACRO F
       COPY :F:
       BYTE 1
       $END
       DEFV 9,5
       WRAP 2
       GETLIB
       NOP
       SHOWIT 3
       DEFV 4,4
       INCL INC.ASM
       RETS
       END
