/* The reference for zorv.exe's start-up under Wine: a program that prints
   one line and exits. */
#include <stdio.h>

int main(void) {
  puts("hello");
  return 0;
}
