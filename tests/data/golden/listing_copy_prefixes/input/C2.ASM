* two
