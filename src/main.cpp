namespace rf { int runApp(int argc, char** argv); }
int main(int argc, char** argv) { return rf::runApp(argc, argv); }
