* Constants shared by the table-sum demonstration.
COUNT  EQU  8                 entries in the table
CR     EQU  >0D               carriage return
