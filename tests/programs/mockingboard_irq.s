; Counts the interrupts of the Mockingboard's first 6522 (slot 4) in $10-$11: T1 free-running
; with a latch of 17006, one interrupt every 17008 cycles (N + 2), 60.0 a second at the ][+'s
; 1 020 484 cycles a second. The handler reads T1C-L to clear the flag.

        .setcpu "6502"

count   = $10
T1CL    = $C404
T1CH    = $C405
ACR     = $C40B
IER     = $C40E
LATCH   = 17006

        .segment "CODE"
start:  sei
        lda     #$40            ; T1 free-running
        sta     ACR
        lda     #<LATCH
        sta     T1CL
        lda     #>LATCH
        sta     T1CH
        lda     #$C0            ; enable the T1 interrupt
        sta     IER
        cli
wait:   jmp     wait

irq:    inc     count
        bne     @done
        inc     count+1
@done:  bit     T1CL
        rti

        .segment "VECTORS"
        .word   irq             ; NMI (none comes)
        .word   start           ; reset
        .word   irq             ; IRQ and BRK
