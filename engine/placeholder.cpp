// Defines a function that takes no arguments and returns 0.
int orvPlaceholder() { return 0; }
