       IDT    'MAIN'
       DEF    START
       REF    LOOP
COUNT  EQU    >2A
START  MOV    %COUNT,B
       BR     @LOOP
       END    START
