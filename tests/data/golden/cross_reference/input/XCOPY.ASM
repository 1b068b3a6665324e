* copied
       DATA AB,EXT
