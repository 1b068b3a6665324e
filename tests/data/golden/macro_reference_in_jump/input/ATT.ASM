ATT    $MACRO P1
       $IF  P1.SA
       $END
       ATT  P5
       JMP  AK
       JMP  `!
