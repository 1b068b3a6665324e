PUTB   $MACRO V,W
* a comment kept out of the store
       BYTE :V:
