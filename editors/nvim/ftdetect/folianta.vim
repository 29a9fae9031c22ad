" A Folianta document source: the UTF-8 text that "folianta-tool import" reads.
autocmd BufNewFile,BufRead *.fol setfiletype folianta
