       IDT    'ERR'
       MLIB   'LIB/M'
       SHOW   >12
       SHOW   NOSUCH
       END
