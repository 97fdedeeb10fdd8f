/* Line counter: prints the number of lines of each file named,
   and the total when there is more than one. */
#include <stdio.h>
#include <stdlib.h>

int main(int argc, char **argv);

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
    long total = 0;
    int status = EXIT_SUCCESS;
    int i;

    for (i = 1; i < argc; i++) {
        FILE *in = fopen(argv[i], "rb");
        if (in == NULL) {
            perror(argv[i]);
            status = EXIT_FAILURE;
            continue;
        }
        long lines = count_lines(in);
        printf("%8ld %s\n", lines, argv[i]);
        total += lines;
        fclose(in);
    }
    if (argc > 2)
        printf("%8ld total\n", total);
    return status;
}
