       IDT  'LABELS'
LIST2  $MACRO L
       BYTE :L.V:
       $END
ONE    $MACRO P
       BYTE :P:
       $END
       NOP
AT1    LIST2 (1,2)
AT1    LIST2 (3,4)
AT1    ONE  5
       UNL
AT1    LIST2 (6)
       LIST
       END
