TWICE  $MACRO P
       BYTE :P:
       $END
       TWICE 1
       MLIB 'LIB/ZZ'
       TWICE 2
       HALF
       JUNK
       PAIR 3,4
       PAIR 5,6
       DUO  7,8
       END
       MLIB 'LIB/ZZ'
       TWICE 9
       END
