// removed once the viewer sources land
