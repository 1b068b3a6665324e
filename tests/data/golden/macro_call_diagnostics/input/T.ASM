TWO    $MACRO
       $VAR Q
       NOP
       $END
LONG   $MACRO P
       BYTE 0 :P::P::P:
       $END
X      NOP
X      TWO
       LONG 0123456789012345678901234567890123456789
       END
