float userValue() { return 1.0; }
