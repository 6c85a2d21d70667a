// module a
float fromA() { return 0.25; }
