       IDT    'LIBTEST'
SHOW   $MACRO V
       BYTE   :V.V:
       $END
       SHOW   1
       MLIB   'MACLIB/PR'
       ADD    1,2
       ADD    3,4
       EVEN
       SHOW   2
       SAVE   7
       OTHER  8
       JUNK
       HALF
       MLIB   'LIB2/QQ'
       SAVE   9
       END
       ADD    5,6
       MLIB   'MACLIB/PR'
       ADD    5,6
       END
