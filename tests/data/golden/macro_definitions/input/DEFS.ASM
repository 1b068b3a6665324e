       IDT  'RMDEF'
       COPY HEAD.ASM
       BYTE :W:,2
LONGLABEL BYTE 3
       $VAR V
       $VAR K
LONGERLABEL $END
NEVER  $MACRO
ABC+   NOP
       $END
       $MACRO
ABC+   NOP
       $END
TOP    PUTB 7,8
       END
