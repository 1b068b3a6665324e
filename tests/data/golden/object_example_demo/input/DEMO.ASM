       IDT  'DEMO'
       DEF  START
       REF  EXT
START  LDA  @EXT
       BR   @START
       END  START
