       IDT    'COND'
TWICE  $MACRO P
       $IF    P.V=1
       BYTE   1
       $ELSE
       BYTE   2
       $ELSE
       BYTE   3
       $ENDIF
       BYTE   4
       $END
LONE   $MACRO
       $ELSE
       BYTE   5
       $ENDIF
       BYTE   6
       $END
ATTR   $MACRO S,P
       $IF    S.SA&$REL
       BYTE   >11
       $ENDIF
       $IF    S.SA&$UNDF
       BYTE   >22
       $ENDIF
       $IF    P.A&$PIND
       BYTE   >33
       $ENDIF
       $IF    0
       $IF    )
       $ENDIF
       $ELSE
       BYTE   >44
       $ENDIF
       $END
HERE   TWICE  1
       TWICE  0
       LONE
       ATTR   HERE,*R5
       ATTR   NOPE,R5
       END
