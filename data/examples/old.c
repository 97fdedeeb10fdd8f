/* Line counter: prints the number of lines of each file named. */
#include <stdio.h>

static long count_lines(FILE *in)
{
    long lines = 0;
    int c;

    while ((c = getc(in)) != EOF)
        if (c == '\n')
            lines++;
    return lines;
}

int main(int argc, char **argv)
{
    int i;

    for (i = 1; i < argc; i++) {
        FILE *in = fopen(argv[i], "r");
        if (in == NULL) {
            perror(argv[i]);
            continue;
        }
        long lines = count_lines(in);
        printf("%8ld %s\n", lines, argv[i]);
        fclose(in);
    }
    return 0;
}
