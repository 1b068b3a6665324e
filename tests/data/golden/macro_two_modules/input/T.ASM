A1     $MACRO
       NOP
       $END
B1     $MACRO X
       BYTE :X:
       $END
       A1
       B1   7
       END
C2     $MACRO
       RETS
       $END
       C2
       A1
       END
