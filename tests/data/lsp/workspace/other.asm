       IDT    'OTHER'
       DEF    LOOP
       REF    START
LOOP   INC    B
       BR     @START
       END
