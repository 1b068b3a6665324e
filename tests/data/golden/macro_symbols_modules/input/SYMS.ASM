       IDT  'MOD1'
BUMP   $MACRO S
       $ASG S.SV+1 TO S.SV
       BYTE :S.SV:
       $END
ISREL  $MACRO S
       $IF  S.SA&$REL
       RETS
       $ELSE
       NOP
       $ENDIF
       $END
HERE   BUMP CNT
       BUMP CNT
       ISREL HERE
       END
       IDT  'MOD2'
PAR    $MACRO P
       $VAR F
       $ASG P.A&$PCALL TO F.V
       BYTE :F.V:
       $END
       PAR  1
       END
