       IDT  'IMM'
ATT    $MACRO P1
       $IF  P1.SA
       $END
       ATT  P5
       JMP  AK
       MOV  %`!,A
       END
       IDT  'BTJO'
ATT    $MACRO P1
       $IF  P1.SA
       $END
       ATT  P5
       JMP  AK
       BTJO %1,A,`!
       END
       IDT  'DJNZ'
ATT    $MACRO P1
       $IF  P1.SA
       $END
       ATT  P5
       JMP  AK
       DJNZ A,`!
       END
       IDT  'MOVP'
ATT    $MACRO P1
       $IF  P1.SA
       $END
       ATT  P5
       JMP  AK
       MOVP `!,P5
       END
       IDT  'BTJOP'
ATT    $MACRO P1
       $IF  P1.SA
       $END
       ATT  P5
       JMP  AK
       BTJOP %1,P4,`!
       END
       IDT  'BR'
ATT    $MACRO P1
       $IF  P1.SA
       $END
       ATT  P5
       JMP  AK
       BR   @`!
       END
       IDT  'TRAP'
ATT    $MACRO P1
       $IF  P1.SA
       $END
       ATT  P5
       JMP  AK
       TRAP `!
       END
       IDT  'MOVD'
ATT    $MACRO P1
       $IF  P1.SA
       $END
       ATT  P5
       JMP  AK
       MOVD `!,R5
       END
