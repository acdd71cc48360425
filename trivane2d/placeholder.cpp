// removed once the library sources land
