       BYTE 9
