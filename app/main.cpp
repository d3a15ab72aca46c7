// Entry point of every role; the frame loop arrives with the engine core.
int main() { return 0; }
