SAY    $MACRO S
       BYTE :S.SL:
       $IF  S.SA&$STR
       NOP
       $ENDIF
       $ASG 'ABC' TO S.SS
       $END
       SAY  NAME
       SAY  NAME
       END
