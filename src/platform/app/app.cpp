namespace rf { int runApp(int, char**) { return 0; } }
