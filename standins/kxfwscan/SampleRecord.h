#ifndef KXFWSCAN_SAMPLE_RECORD_H
#define KXFWSCAN_SAMPLE_RECORD_H

#define KX_RECORD_SIZE 448u

/* Fills a 448-byte record with the values of a plausible machine. */
void fillSampleRecord(unsigned char* record);

#endif
