# Concatenates the files of IN (a list) into OUT, each followed by a "GO" line.
file(WRITE ${OUT}.tmp "")
foreach(f ${IN})
  file(READ ${f} content)
  file(APPEND ${OUT}.tmp "${content}\nGO\n")
endforeach()
file(RENAME ${OUT}.tmp ${OUT})
