# Ink of page 1 of office_page.rtf as the office suite renders it at 96 dpi (make_samples.sh)
header 77 41 187 52
footer 77 1070 243 1085
picture 147 280 243 345
link 183 107 291 121
vrule 75 159 253
vrule 289 190 253
vrule 503 159 253
vrule 718 159 253
hrule 159 75 719
hrule 190 75 719
hrule 221 289 719
hrule 252 75 719
