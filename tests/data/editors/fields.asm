* A comment line: MOV R6,R7 CALL
START  PRINT GREET            text address into R6:R7, CALL PUTS
       TITL 'TWO WORDS'  then MOV A,B
PUTS   LDA  *R7               next character
       JNC  PUTS
PUTSX  RETS               back to CALL R6
       RETS
       PEND  end of PSEG
	MOV	%>FF,B	TAB then JMP
       BYTE 0,?101,'IT''S'  is 5 bytes
LOOP
CLR    $MACRO X,Y
       $IF    X&$PCALL  only when given
       $ENDIF  ends the IF
       END  START
