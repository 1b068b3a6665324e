       IDT  'MACDEMO'
PUT    $MACRO V
* one byte
       BYTE :V:
       $END
PAIR   $MACRO A,B
       PUT  :A:
       PUT  :B:
       $END
       UNL
COUNT  $MACRO N
       $VAR K
       BYTE :N:
       $IF  N.V>1
       $ASG N.V-1 TO K.V
       COUNT :K.V:
       $ENDIF
       $END
TALLY  $MACRO L
       $IF  L.A&$POPL
       DATA :L.V:,:L.L:
       $ELSE
       $ASG 5 FOR L
       NOP
       $ENDIF
       $END
ISLBL  $MACRO S
       $IF  S.SA&$REL
       DATA :S:
       $ELSE
       RETS
       $ENDIF
       $END
       LIST
START  PAIR 1,>22
       COUNT 3
       TALLY (A,B,C)
       TALLY 7
LOOP   ISLBL START
       ISLBL NOSUCH
       END  START
